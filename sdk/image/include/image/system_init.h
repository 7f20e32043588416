#pragma once
// The process-wide system path: the folder in which the format layer looks for its resources. Setting it
// passes it on to the format registry, which keeps its own copy (its path starts empty, as here).

#include <string>

namespace morva::image {

class SystemInit {
public:
    // The first call makes the instance, which resets the path.
    static SystemInit& instance();

    // An empty path becomes "."; a '/' is appended unless the path ends with one.
    void setSystemPath(std::string path);
    void resetSystemPath();
    std::string getSystemPath() const;

    SystemInit(const SystemInit&) = delete;
    SystemInit& operator=(const SystemInit&) = delete;

private:
    SystemInit();

    // Not locked: setting the path while another thread makes a format is not supported.
    std::string path_;
};

}  // namespace morva::image
