// Stands first on the Windows build's include path. libjpeg's Windows configuration defines
// boolean as unsigned char, but skips that when windows.h (rpcndr.h) has defined it already.
// JUCE reads jpeglib.h inside a namespace of its own after windows.h, where the global
// definition does not count: give the namespace the same type.
#ifndef HAVE_BOOLEAN
typedef unsigned char boolean;
#define HAVE_BOOLEAN
#endif
#include_next <jpeglib.h>
