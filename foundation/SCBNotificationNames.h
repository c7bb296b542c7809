#pragma once
// The names the application delegate posts under and the editor listens for, and the user default
// a handed-over text waits under.

// Posted on the main thread when the application enters the background; an open editor saves its
// design. It carries nothing.
inline constexpr const char* kSCBAutoSaveCurrentProjectNotification = "AutoSaveCurrentProject";

// Posted on the main thread once a text handed over by another program is stored under the user
// default kSCBInputTextDefaultsKey. It carries nothing.
inline constexpr const char* kSCBInputTextNotification = "inputText";

// The user default a handed-over text waits under until an editor takes it.
inline constexpr const char* kSCBInputTextDefaultsKey = "inputText";
