#pragma once
// Internal to the gfx codecs: libjpeg reports fatal errors through a callback that must not
// return, so it jumps back to the setjmp of the call in progress with the message kept here.
// Frames between the setjmp and the libjpeg call must hold no object with a destructor.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace gfx::jpeg_detail {

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void jpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

} // namespace gfx::jpeg_detail
