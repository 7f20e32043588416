#pragma once
// Host access to any buffer without knowing where its pixels live: a view in place whenever the buffer yields
// a host pointer (host kinds; an OpenCL buffer only while it is locked for reading, which maps it), a copy
// into a CPUBuffer otherwise. Also the optional asynchronous settings filters keep, pushing an OpenCL
// buffer's queued work, and copying pixels between two buffers through their host-visible memory.
//
// withCpuBuffer with asynchronous settings downloads through downloadAsync but waits until the download has
// completed and calls the callback on the calling thread before it returns, in every case. The callback is
// a non-owning reference, and an error on the runtime's completion thread would have nobody to catch it:
// waiting keeps the callable alive for the call and delivers a failure as std::system_error to the caller,
// exactly as the synchronous form does.

#include <optional>

#include <filter_chain/buffer.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/cpu_buffer_view.h>
#include <morva/functional.h>
#include <morva/lazy_future.h>
#include <morva/result.h>

namespace morva::filterChain {

// A view over the memory getData(true) yields, with the buffer's colour space and frame id; empty when it
// yields null (an unlocked OpenCL buffer). Locks, copies and allocates nothing.
std::optional<CPUBufferView> asCpuBuffer(const Buffer& buffer);

// The view in place when there is one; otherwise storage becomes a host copy (with the buffer's colour space
// and frame id) and the view is over it. Failures of create and download throw std::system_error.
CPUBufferView asCpuBuffer(const Buffer& buffer, CPUBuffer& storage);

// As above, the copy made by downloadAsync; storage.create fails by throwing at the call, the download and
// the final step fail through the future. buffer and storage must outlive the future.
LazyFuture<CPUBufferView> asCpuBufferAsync(const Buffer& buffer, CPUBuffer& storage,
                                           Buffer::AsyncParameters parameters);

// Locks the buffer for reading, calls callback with a view of its pixels, unlocks on every way out. The
// callback has run when the call returns (see the file comment); failures throw std::system_error.
void withCpuBuffer(const Buffer& buffer, function_ref<void(const CPUBufferView&)> callback,
                   std::optional<Buffer::AsyncParameters> parameters);

// Empty (the synchronous path) when blocking, else settings with numBuffers back buffers.
std::optional<Buffer::AsyncParameters> createAsyncParameters(bool blocking, int numBuffers);

// clFinish (wait) or clFlush on the OpenCL buffer's first queue; success at once for other device types or
// without context or queue. std::bad_cast for a non-CLBuffer claiming an OpenCL device type.
Result<void> forceUpdate(Buffer& buffer, bool wait);

// Copies equal-sized buffers of one pixel type through their locked host pointers, rows cut to the narrower
// stride; the destination takes the source's colour space and frame index with a new time stamp. Invalid
// input for differing geometry, pinned-memory failure when a pointer is missing (both buffers unlocked).
Result<void> copyPinnedMemory(Buffer& source, Buffer& destination);

}  // namespace morva::filterChain
