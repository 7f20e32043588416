// A stand-in OpenCL runtime with a single entry point, for the loader's tests: clGetPlatformIDs reports 42
// platforms and fills none; every other OpenCL function is missing.

extern "C" __attribute__((visibility("default"))) int clGetPlatformIDs(unsigned /*entries*/,
                                                                       void* /*platforms*/, unsigned* count) {
    if (count != nullptr) {
        *count = 42;
    }
    return 0;
}
