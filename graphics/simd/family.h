// Routine families: one record per instruction set holding that set's
// versions of a group of routines, and the one way a group is chosen.
//
// A group's record type derives from FamilyHeader and lists its routine
// slots in `kSlots` (pointers to its members: routines or arrays of them,
// nested to any depth). A vector family may leave a slot null where it has
// nothing faster; the choice then takes that slot from the next family down
// the list, ending at the plain family, which fills every slot and defines
// every result.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <tuple>

namespace vq::simd {

struct FamilyHeader {
    const char* name;
    bool (*supported)();  // does this processor (and its system) run it?
};

// `supported` of the plain families; the vector families use the processor
// checks of runtime/platform.h.
inline bool always_supported() { return true; }

namespace detail {
template <class Routine>
void fill_slot(Routine*& slot, Routine* fallback) {
    if (!slot) slot = fallback;
}
template <class Slot, size_t N>  // an array of routines, or of such arrays
void fill_slot(Slot (&slot)[N], const Slot (&fallback)[N]) {
    for (size_t i = 0; i < N; ++i) fill_slot(slot[i], fallback[i]);
}
}  // namespace detail

// True when the family is built into this program and the processor runs it.
template <class Family>
bool family_runs(const Family* family) {
    return family && family->supported();
}

// The first family of `best_first` that runs, each of its null slots taken
// from the families after it that run. Null entries (families not built for
// this processor architecture) are skipped; the list ends with the plain
// family.
template <class Family>
Family choose_family(std::initializer_list<const Family*> best_first) {
    Family chosen{};
    bool found = false;
    for (const Family* f : best_first) {
        if (!family_runs(f)) continue;
        if (!found) {
            chosen = *f;
            found = true;
            continue;
        }
        std::apply([&](auto... member) { (detail::fill_slot(chosen.*member, f->*member), ...); },
                   Family::kSlots);
    }
    return chosen;
}

}  // namespace vq::simd
