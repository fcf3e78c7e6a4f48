#pragma once
// The setters of the physics components: a write that changes a field marks its component.
#include <cstring>

namespace dangle::physics2d_detail {

// Writes `value` and tells whether it differs from what the field held: a NaN always differs,
// -0 and +0 do not (Box2D was given the one, the field keeps the other, as a plain field would).
template <class T>
bool Assign(T& field, const T& value) {
    const bool differs = !(field == value);
    field = value;
    return differs;
}

// Same, comparing the bits (for handles: one to a destroyed target is not one never set).
template <class T>
bool AssignBits(T& field, const T& value) {
    const bool differs = std::memcmp(&field, &value, sizeof(T)) != 0;
    field = value;
    return differs;
}

}  // namespace dangle::physics2d_detail
