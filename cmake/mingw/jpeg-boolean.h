// windows.h (through rpcndr.h) defines boolean as unsigned char. libjpeg is built and used
// with that same type, so that its structures have one layout on both sides.
#ifndef HAVE_BOOLEAN
typedef unsigned char boolean;
#define HAVE_BOOLEAN
#endif
