#pragma once
// The interface of the filter that writes each buffer it receives to a file (MAT level 4, TIFF, PNG, raw
// matrix or JPEG) and passes it on through its pin "output". Implementations register with the filter factory
// under "ExportFilter"; until one is registered, code that needs it (save in buffer_file_io.h) reports that
// it is not available.

#include <string>

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>

namespace morva::filterChain {

class ExportFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "ExportFilter"; }

    // Each marks the filter dirty when the value changes.
    virtual void setFilePath(std::string directory) = 0;
    virtual void setFileName(std::string name) = 0;
    virtual void setExportType(ImageFileFormat format) = 0;
};

}  // namespace morva::filterChain
