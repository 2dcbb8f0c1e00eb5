#pragma once
// libjpeg's errors for the JPEG reader and writer: libjpeg reports an error
// by calling error_exit, which must not return.  This one keeps the text
// and jumps back to the stage that set `jump`; the stages hold only plain
// data in their frames, so the jump skips no destructor.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace fillfront::detail {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void JpegErrorExit(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

}  // namespace fillfront::detail
