#pragma once
// Files that one thread opens and reads alone, opened without the C library's per-call locking.
//
// Once a process runs more than one thread, every getc or fgets on a file takes and releases the
// file's lock. Reading a large file a character at a time then costs about twice as long: the X
// input method that the display thread opens reads the compose table of the user's locale (half a
// megabyte for UTF-8 locales) that way, 7 ms alone and 13-16 ms beside the launch on the main
// thread. While a ThreadPrivateFiles lives on a thread, the files that thread opens with fopen (the
// libraries' own calls included) leave the locking to their caller, that is to nobody: only for
// files that no other thread touches, such as those a library opens, reads and closes within one
// call.

namespace host {

class ThreadPrivateFiles {
public:
    ThreadPrivateFiles();
    ~ThreadPrivateFiles();
    ThreadPrivateFiles(const ThreadPrivateFiles&) = delete;
    ThreadPrivateFiles& operator=(const ThreadPrivateFiles&) = delete;

private:
    bool m_outer;
};

} // namespace host
