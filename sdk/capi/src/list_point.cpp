#include "internal/convert.h"
#include "internal/frame.h"
#include "internal/handles.h"

#include <morva/geometry.h>

#include <stdexcept>
#include <vector>

using namespace tkv::internal;

extern "C" {

TKV_ListPoint_* TKV_ListPoint_create(void) {
    return wrapExceptions([] { return toHandle<TKV_ListPoint_>(new std::vector<morva::Point>()); });
}

void TKV_ListPoint_addPoints(TKV_ListPoint_* list, const TKV_Point_* points, size_t count) {
    wrapExceptions([&] {
        if (count == 0) {
            return;
        }
        auto& target = deref(toObject(list));
        const TKV_Point_* first = &deref(points);
        // No array holds that many points; size + count would also wrap around.
        if (count > target.max_size() - target.size()) {
            throw std::length_error("Too many points");
        }
        target.reserve(target.size() + count);
        for (const TKV_Point_* point = first; point != first + count; ++point) {
            target.push_back(unwrap(*point));
        }
    });
}

size_t TKV_ListPoint_size(const TKV_ListPoint_* list) {
    return wrapExceptions([&] { return deref(toObject(list)).size(); });
}

TKV_Point_ TKV_ListPoint_item(const TKV_ListPoint_* list, size_t index) {
    return wrapExceptions([&] { return wrap(deref(toObject(list)).at(index)); });
}

void TKV_ListPoint_clear(TKV_ListPoint_* list) {
    wrapExceptions([&] { deref(toObject(list)).clear(); });
}

void TKV_ListPoint_free(TKV_ListPoint_* list) {
    delete toObject(list);
}
}
