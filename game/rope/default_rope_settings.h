#pragma once
// The level's rule for how many segments a rope gets: `segmentCountForReferenceDistance` segments
// for a rope `referenceDistance` long, proportionally for others (a data asset, one per level).
#include "engine/reflect/type_info.h"

namespace dangle {

struct DefaultRopeSettings {
    static constexpr const char* TYPE_NAME = "DefaultRopeSettings";
    static void Reflect(FieldBuilder<DefaultRopeSettings>& b) {
        b.Field("referenceDistance", &DefaultRopeSettings::referenceDistance)
            .Field("segmentCountForReferenceDistance", &DefaultRopeSettings::segmentCountForReferenceDistance);
    }
    float referenceDistance = 5.0f;
    int segmentCountForReferenceDistance = 10;
};

}  // namespace dangle
