/* The shared library is made of the C interface module; this unit only gives the linker a source. */
#include <tkv/tkv.h>
