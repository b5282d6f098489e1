// Stands first on the Windows build's include path: gives libjpeg the boolean type it was
// built with before its own header is read.
#include "../jpeg-boolean.h"
#include_next <jpeglib.h>
