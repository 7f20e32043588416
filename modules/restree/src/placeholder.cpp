// Replaced as the resource tree lands.
namespace VEXO {}
