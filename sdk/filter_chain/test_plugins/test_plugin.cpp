// A filter plug-in for the factory's tests. One source, built once per variant: the record's version and type
// name come from the build, and one variant exports no record at all.

#include <filter_chain/filter.h>
#include <filter_chain/filter_factory.h>

namespace {

class PluginTestFilter : public morva::filterChain::GenericFilter {
public:
    PluginTestFilter() { setName("plugin"); }
    const char* getDescription() const override { return "plug-in test filter"; }
    void release() override { delete this; }

protected:
    morva::filterChain::FilterResult updateImpl(const morva::filterChain::Object& /*object*/,
                                                const morva::filterChain::InputPin& /*pin*/) override {
        return {};
    }
};

morva::filterChain::Filter* createFilter() {
    return new PluginTestFilter();
}

}  // namespace

#if TKV_PLUGIN_RECORD
extern "C" __attribute__((visibility("default"))) const morva::filterChain::PluginRecord exports{
    TKV_PLUGIN_VERSION, {}, TKV_PLUGIN_TYPE_NAME, {}, &createFilter};
#else
extern "C" __attribute__((visibility("default"))) morva::filterChain::Filter* tkvTestPluginCreate() {
    return createFilter();
}
#endif
