#pragma once
// The C conventions (a full stop before decimals, ASCII character classes, single-byte text
// functions) for the calling thread, whatever the process-wide locale is meanwhile. The application
// formats and parses numbers in them everywhere and never sets the process's locale, but a library
// may switch it for a moment from another thread: SDL does while it opens the X input method, on
// the thread that reaches the display while the main thread launches the application.

namespace core {

// From now on the calling thread keeps the C locale (the main thread and the workers call it).
void useCLocaleOnThisThread();

} // namespace core
