// The OpenCL API functions this library calls (the C++ wrapper's included), defined here and forwarded to
// the runtime that opencl_library.h loads. Each resolves the symbol of its own name once and keeps it; a
// symbol the runtime lacks is looked up again on the next call. Hidden, so the library never stands in
// for another OpenCL library of the host process.

#include <atomic>

#define CL_TARGET_OPENCL_VERSION 120
#define CL_USE_DEPRECATED_OPENCL_1_0_APIS
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#pragma GCC visibility push(hidden)
#include <CL/cl.h>
#include <CL/cl_gl.h>
#pragma GCC visibility pop

#include <filter_chain/opencl_library.h>

namespace {

template <typename Function>
Function resolve(std::atomic<Function>& cache, const char* name) {
    Function function = cache.load(std::memory_order_acquire);
    if (function != nullptr) {
        return function;
    }
    const morva::filterChain::SharedLibrary& library = morva::filterChain::fetchOpenClLibrary();
    if (!library.isLoaded()) {
        return nullptr;
    }
    function = reinterpret_cast<Function>(library.getSymbol(name));
    cache.store(function, std::memory_order_release);
    return function;
}

constexpr cl_int clLibraryMissingError = morva::filterChain::clLibraryMissingError;

}  // namespace

// One entry point: its result type, name, parameters, the arguments passed on, and the result without a
// runtime.
#define TKV_CL_ENTRY(result, name, parameters, arguments, missing) \
    extern "C" result CL_API_CALL name parameters {                \
        static std::atomic<decltype(&::name)> cache{nullptr};      \
        const auto function = resolve(cache, #name);               \
        return function != nullptr ? function arguments : missing; \
    }

TKV_CL_ENTRY(cl_int, clGetPlatformIDs,
             (cl_uint num_entries, cl_platform_id* platforms, cl_uint* num_platforms),
             (num_entries, platforms, num_platforms), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetPlatformInfo,
             (cl_platform_id platform, cl_platform_info param_name, size_t param_value_size,
              void* param_value, size_t* param_value_size_ret),
             (platform, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetDeviceIDs,
             (cl_platform_id platform, cl_device_type device_type, cl_uint num_entries, cl_device_id* devices,
              cl_uint* num_devices),
             (platform, device_type, num_entries, devices, num_devices), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetDeviceInfo,
             (cl_device_id device, cl_device_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (device, param_name, param_value_size, param_value, param_value_size_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clRetainDevice, (cl_device_id device), (device), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseDevice, (cl_device_id device), (device), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clCreateSubDevices,
             (cl_device_id in_device, const cl_device_partition_property* properties, cl_uint num_devices,
              cl_device_id* out_devices, cl_uint* num_devices_ret),
             (in_device, properties, num_devices, out_devices, num_devices_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_context, clCreateContext,
             (const cl_context_properties* properties, cl_uint num_devices, const cl_device_id* devices,
              void(CL_CALLBACK* pfn_notify)(const char* errinfo, const void* private_info, size_t cb,
                                            void* user_data),
              void* user_data, cl_int* errcode_ret),
             (properties, num_devices, devices, pfn_notify, user_data, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_context, clCreateContextFromType,
             (const cl_context_properties* properties, cl_device_type device_type,
              void(CL_CALLBACK* pfn_notify)(const char* errinfo, const void* private_info, size_t cb,
                                            void* user_data),
              void* user_data, cl_int* errcode_ret),
             (properties, device_type, pfn_notify, user_data, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_int, clRetainContext, (cl_context context), (context), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseContext, (cl_context context), (context), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetContextInfo,
             (cl_context context, cl_context_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (context, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_command_queue, clCreateCommandQueue,
             (cl_context context, cl_device_id device, cl_command_queue_properties properties,
              cl_int* errcode_ret),
             (context, device, properties, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_int, clRetainCommandQueue, (cl_command_queue command_queue), (command_queue),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseCommandQueue, (cl_command_queue command_queue), (command_queue),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetCommandQueueInfo,
             (cl_command_queue command_queue, cl_command_queue_info param_name, size_t param_value_size,
              void* param_value, size_t* param_value_size_ret),
             (command_queue, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clSetCommandQueueProperty,
             (cl_command_queue command_queue, cl_command_queue_properties properties, cl_bool enable,
              cl_command_queue_properties* old_properties),
             (command_queue, properties, enable, old_properties), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clFlush, (cl_command_queue command_queue), (command_queue), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clFinish, (cl_command_queue command_queue), (command_queue), clLibraryMissingError)
TKV_CL_ENTRY(cl_mem, clCreateBuffer,
             (cl_context context, cl_mem_flags flags, size_t size, void* host_ptr, cl_int* errcode_ret),
             (context, flags, size, host_ptr, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateSubBuffer,
             (cl_mem buffer, cl_mem_flags flags, cl_buffer_create_type buffer_create_type,
              const void* buffer_create_info, cl_int* errcode_ret),
             (buffer, flags, buffer_create_type, buffer_create_info, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateImage,
             (cl_context context, cl_mem_flags flags, const cl_image_format* image_format,
              const cl_image_desc* image_desc, void* host_ptr, cl_int* errcode_ret),
             (context, flags, image_format, image_desc, host_ptr, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateImage2D,
             (cl_context context, cl_mem_flags flags, const cl_image_format* image_format, size_t image_width,
              size_t image_height, size_t image_row_pitch, void* host_ptr, cl_int* errcode_ret),
             (context, flags, image_format, image_width, image_height, image_row_pitch, host_ptr,
              errcode_ret),
             nullptr)
TKV_CL_ENTRY(cl_mem, clCreateImage3D,
             (cl_context context, cl_mem_flags flags, const cl_image_format* image_format, size_t image_width,
              size_t image_height, size_t image_depth, size_t image_row_pitch, size_t image_slice_pitch,
              void* host_ptr, cl_int* errcode_ret),
             (context, flags, image_format, image_width, image_height, image_depth, image_row_pitch,
              image_slice_pitch, host_ptr, errcode_ret),
             nullptr)
TKV_CL_ENTRY(cl_int, clRetainMemObject, (cl_mem memobj), (memobj), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseMemObject, (cl_mem memobj), (memobj), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetSupportedImageFormats,
             (cl_context context, cl_mem_flags flags, cl_mem_object_type image_type, cl_uint num_entries,
              cl_image_format* image_formats, cl_uint* num_image_formats),
             (context, flags, image_type, num_entries, image_formats, num_image_formats),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetMemObjectInfo,
             (cl_mem memobj, cl_mem_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (memobj, param_name, param_value_size, param_value, param_value_size_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetImageInfo,
             (cl_mem image, cl_image_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (image, param_name, param_value_size, param_value, param_value_size_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clSetMemObjectDestructorCallback,
             (cl_mem memobj, void(CL_CALLBACK* pfn_notify)(cl_mem memobj, void* user_data), void* user_data),
             (memobj, pfn_notify, user_data), clLibraryMissingError)
TKV_CL_ENTRY(cl_sampler, clCreateSampler,
             (cl_context context, cl_bool normalized_coords, cl_addressing_mode addressing_mode,
              cl_filter_mode filter_mode, cl_int* errcode_ret),
             (context, normalized_coords, addressing_mode, filter_mode, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_int, clRetainSampler, (cl_sampler sampler), (sampler), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseSampler, (cl_sampler sampler), (sampler), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetSamplerInfo,
             (cl_sampler sampler, cl_sampler_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (sampler, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_program, clCreateProgramWithSource,
             (cl_context context, cl_uint count, const char** strings, const size_t* lengths,
              cl_int* errcode_ret),
             (context, count, strings, lengths, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_program, clCreateProgramWithBinary,
             (cl_context context, cl_uint num_devices, const cl_device_id* device_list, const size_t* lengths,
              const unsigned char** binaries, cl_int* binary_status, cl_int* errcode_ret),
             (context, num_devices, device_list, lengths, binaries, binary_status, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_program, clCreateProgramWithBuiltInKernels,
             (cl_context context, cl_uint num_devices, const cl_device_id* device_list,
              const char* kernel_names, cl_int* errcode_ret),
             (context, num_devices, device_list, kernel_names, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_int, clRetainProgram, (cl_program program), (program), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseProgram, (cl_program program), (program), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clBuildProgram,
             (cl_program program, cl_uint num_devices, const cl_device_id* device_list, const char* options,
              void(CL_CALLBACK* pfn_notify)(cl_program program, void* user_data), void* user_data),
             (program, num_devices, device_list, options, pfn_notify, user_data), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clUnloadCompiler, (), (), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clUnloadPlatformCompiler, (cl_platform_id platform), (platform), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetProgramInfo,
             (cl_program program, cl_program_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (program, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetProgramBuildInfo,
             (cl_program program, cl_device_id device, cl_program_build_info param_name,
              size_t param_value_size, void* param_value, size_t* param_value_size_ret),
             (program, device, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_kernel, clCreateKernel, (cl_program program, const char* kernel_name, cl_int* errcode_ret),
             (program, kernel_name, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_int, clCreateKernelsInProgram,
             (cl_program program, cl_uint num_kernels, cl_kernel* kernels, cl_uint* num_kernels_ret),
             (program, num_kernels, kernels, num_kernels_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clRetainKernel, (cl_kernel kernel), (kernel), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseKernel, (cl_kernel kernel), (kernel), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clSetKernelArg,
             (cl_kernel kernel, cl_uint arg_index, size_t arg_size, const void* arg_value),
             (kernel, arg_index, arg_size, arg_value), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetKernelInfo,
             (cl_kernel kernel, cl_kernel_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (kernel, param_name, param_value_size, param_value, param_value_size_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetKernelWorkGroupInfo,
             (cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info param_name,
              size_t param_value_size, void* param_value, size_t* param_value_size_ret),
             (kernel, device, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetKernelArgInfo,
             (cl_kernel kernel, cl_uint arg_indx, cl_kernel_arg_info param_name, size_t param_value_size,
              void* param_value, size_t* param_value_size_ret),
             (kernel, arg_indx, param_name, param_value_size, param_value, param_value_size_ret),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clWaitForEvents, (cl_uint num_events, const cl_event* event_list),
             (num_events, event_list), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetEventInfo,
             (cl_event event, cl_event_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (event, param_name, param_value_size, param_value, param_value_size_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clRetainEvent, (cl_event event), (event), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clReleaseEvent, (cl_event event), (event), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clGetEventProfilingInfo,
             (cl_event event, cl_profiling_info param_name, size_t param_value_size, void* param_value,
              size_t* param_value_size_ret),
             (event, param_name, param_value_size, param_value, param_value_size_ret), clLibraryMissingError)
TKV_CL_ENTRY(cl_event, clCreateUserEvent, (cl_context context, cl_int* errcode_ret), (context, errcode_ret),
             nullptr)
TKV_CL_ENTRY(cl_int, clSetEventCallback,
             (cl_event event, cl_int command_exec_callback_type,
              void(CL_CALLBACK* pfn_notify)(cl_event event, cl_int event_command_status, void* user_data),
              void* user_data),
             (event, command_exec_callback_type, pfn_notify, user_data), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clSetUserEventStatus, (cl_event event, cl_int execution_status),
             (event, execution_status), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueReadBuffer,
             (cl_command_queue command_queue, cl_mem buffer, cl_bool blocking_read, size_t offset,
              size_t size, void* ptr, cl_uint num_events_in_wait_list, const cl_event* event_wait_list,
              cl_event* event),
             (command_queue, buffer, blocking_read, offset, size, ptr, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueReadBufferRect,
             (cl_command_queue command_queue, cl_mem buffer, cl_bool blocking_read,
              const size_t* buffer_origin, const size_t* host_origin, const size_t* region,
              size_t buffer_row_pitch, size_t buffer_slice_pitch, size_t host_row_pitch,
              size_t host_slice_pitch, void* ptr, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, buffer, blocking_read, buffer_origin, host_origin, region, buffer_row_pitch,
              buffer_slice_pitch, host_row_pitch, host_slice_pitch, ptr, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueWriteBuffer,
             (cl_command_queue command_queue, cl_mem buffer, cl_bool blocking_write, size_t offset,
              size_t size, const void* ptr, cl_uint num_events_in_wait_list, const cl_event* event_wait_list,
              cl_event* event),
             (command_queue, buffer, blocking_write, offset, size, ptr, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueWriteBufferRect,
             (cl_command_queue command_queue, cl_mem buffer, cl_bool blocking_write,
              const size_t* buffer_origin, const size_t* host_origin, const size_t* region,
              size_t buffer_row_pitch, size_t buffer_slice_pitch, size_t host_row_pitch,
              size_t host_slice_pitch, const void* ptr, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, buffer, blocking_write, buffer_origin, host_origin, region, buffer_row_pitch,
              buffer_slice_pitch, host_row_pitch, host_slice_pitch, ptr, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueCopyBuffer,
             (cl_command_queue command_queue, cl_mem src_buffer, cl_mem dst_buffer, size_t src_offset,
              size_t dst_offset, size_t size, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, src_buffer, dst_buffer, src_offset, dst_offset, size, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueCopyBufferRect,
             (cl_command_queue command_queue, cl_mem src_buffer, cl_mem dst_buffer, const size_t* src_origin,
              const size_t* dst_origin, const size_t* region, size_t src_row_pitch, size_t src_slice_pitch,
              size_t dst_row_pitch, size_t dst_slice_pitch, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, src_buffer, dst_buffer, src_origin, dst_origin, region, src_row_pitch,
              src_slice_pitch, dst_row_pitch, dst_slice_pitch, num_events_in_wait_list, event_wait_list,
              event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueFillBuffer,
             (cl_command_queue command_queue, cl_mem buffer, const void* pattern, size_t pattern_size,
              size_t offset, size_t size, cl_uint num_events_in_wait_list, const cl_event* event_wait_list,
              cl_event* event),
             (command_queue, buffer, pattern, pattern_size, offset, size, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueReadImage,
             (cl_command_queue command_queue, cl_mem image, cl_bool blocking_read, const size_t* origin,
              const size_t* region, size_t row_pitch, size_t slice_pitch, void* ptr,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, image, blocking_read, origin, region, row_pitch, slice_pitch, ptr,
              num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueWriteImage,
             (cl_command_queue command_queue, cl_mem image, cl_bool blocking_write, const size_t* origin,
              const size_t* region, size_t input_row_pitch, size_t input_slice_pitch, const void* ptr,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, image, blocking_write, origin, region, input_row_pitch, input_slice_pitch, ptr,
              num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueCopyImage,
             (cl_command_queue command_queue, cl_mem src_image, cl_mem dst_image, const size_t* src_origin,
              const size_t* dst_origin, const size_t* region, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, src_image, dst_image, src_origin, dst_origin, region, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueCopyImageToBuffer,
             (cl_command_queue command_queue, cl_mem src_image, cl_mem dst_buffer, const size_t* src_origin,
              const size_t* region, size_t dst_offset, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, src_image, dst_buffer, src_origin, region, dst_offset, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueCopyBufferToImage,
             (cl_command_queue command_queue, cl_mem src_buffer, cl_mem dst_image, size_t src_offset,
              const size_t* dst_origin, const size_t* region, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, src_buffer, dst_image, src_offset, dst_origin, region, num_events_in_wait_list,
              event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueFillImage,
             (cl_command_queue command_queue, cl_mem image, const void* fill_color, const size_t* origin,
              const size_t* region, cl_uint num_events_in_wait_list, const cl_event* event_wait_list,
              cl_event* event),
             (command_queue, image, fill_color, origin, region, num_events_in_wait_list, event_wait_list,
              event),
             clLibraryMissingError)
TKV_CL_ENTRY(void*, clEnqueueMapBuffer,
             (cl_command_queue command_queue, cl_mem buffer, cl_bool blocking_map, cl_map_flags map_flags,
              size_t offset, size_t size, cl_uint num_events_in_wait_list, const cl_event* event_wait_list,
              cl_event* event, cl_int* errcode_ret),
             (command_queue, buffer, blocking_map, map_flags, offset, size, num_events_in_wait_list,
              event_wait_list, event, errcode_ret),
             nullptr)
TKV_CL_ENTRY(void*, clEnqueueMapImage,
             (cl_command_queue command_queue, cl_mem image, cl_bool blocking_map, cl_map_flags map_flags,
              const size_t* origin, const size_t* region, size_t* image_row_pitch, size_t* image_slice_pitch,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event,
              cl_int* errcode_ret),
             (command_queue, image, blocking_map, map_flags, origin, region, image_row_pitch,
              image_slice_pitch, num_events_in_wait_list, event_wait_list, event, errcode_ret),
             nullptr)
TKV_CL_ENTRY(cl_int, clEnqueueUnmapMemObject,
             (cl_command_queue command_queue, cl_mem memobj, void* mapped_ptr,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, memobj, mapped_ptr, num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueMigrateMemObjects,
             (cl_command_queue command_queue, cl_uint num_mem_objects, const cl_mem* mem_objects,
              cl_mem_migration_flags flags, cl_uint num_events_in_wait_list, const cl_event* event_wait_list,
              cl_event* event),
             (command_queue, num_mem_objects, mem_objects, flags, num_events_in_wait_list, event_wait_list,
              event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueNDRangeKernel,
             (cl_command_queue command_queue, cl_kernel kernel, cl_uint work_dim,
              const size_t* global_work_offset, const size_t* global_work_size, const size_t* local_work_size,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, kernel, work_dim, global_work_offset, global_work_size, local_work_size,
              num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueTask,
             (cl_command_queue command_queue, cl_kernel kernel, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, kernel, num_events_in_wait_list, event_wait_list, event), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueNativeKernel,
             (cl_command_queue command_queue, void(CL_CALLBACK* user_func)(void*), void* args, size_t cb_args,
              cl_uint num_mem_objects, const cl_mem* mem_list, const void** args_mem_loc,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, user_func, args, cb_args, num_mem_objects, mem_list, args_mem_loc,
              num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueMarker, (cl_command_queue command_queue, cl_event* event),
             (command_queue, event), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueMarkerWithWaitList,
             (cl_command_queue command_queue, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, num_events_in_wait_list, event_wait_list, event), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueWaitForEvents,
             (cl_command_queue command_queue, cl_uint num_events, const cl_event* event_list),
             (command_queue, num_events, event_list), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueBarrier, (cl_command_queue command_queue), (command_queue),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueBarrierWithWaitList,
             (cl_command_queue command_queue, cl_uint num_events_in_wait_list,
              const cl_event* event_wait_list, cl_event* event),
             (command_queue, num_events_in_wait_list, event_wait_list, event), clLibraryMissingError)
TKV_CL_ENTRY(cl_mem, clCreateFromGLBuffer,
             (cl_context context, cl_mem_flags flags, cl_GLuint bufobj, cl_int* errcode_ret),
             (context, flags, bufobj, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateFromGLTexture,
             (cl_context context, cl_mem_flags flags, cl_GLenum target, cl_GLint miplevel, cl_GLuint texture,
              cl_int* errcode_ret),
             (context, flags, target, miplevel, texture, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateFromGLTexture2D,
             (cl_context context, cl_mem_flags flags, cl_GLenum target, cl_GLint miplevel, cl_GLuint texture,
              cl_int* errcode_ret),
             (context, flags, target, miplevel, texture, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateFromGLTexture3D,
             (cl_context context, cl_mem_flags flags, cl_GLenum target, cl_GLint miplevel, cl_GLuint texture,
              cl_int* errcode_ret),
             (context, flags, target, miplevel, texture, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_mem, clCreateFromGLRenderbuffer,
             (cl_context context, cl_mem_flags flags, cl_GLuint renderbuffer, cl_int* errcode_ret),
             (context, flags, renderbuffer, errcode_ret), nullptr)
TKV_CL_ENTRY(cl_int, clGetGLObjectInfo,
             (cl_mem memobj, cl_gl_object_type* gl_object_type, cl_GLuint* gl_object_name),
             (memobj, gl_object_type, gl_object_name), clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueAcquireGLObjects,
             (cl_command_queue command_queue, cl_uint num_objects, const cl_mem* mem_objects,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, num_objects, mem_objects, num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(cl_int, clEnqueueReleaseGLObjects,
             (cl_command_queue command_queue, cl_uint num_objects, const cl_mem* mem_objects,
              cl_uint num_events_in_wait_list, const cl_event* event_wait_list, cl_event* event),
             (command_queue, num_objects, mem_objects, num_events_in_wait_list, event_wait_list, event),
             clLibraryMissingError)
TKV_CL_ENTRY(void*, clGetExtensionFunctionAddress, (const char* func_name), (func_name), nullptr)
