// String descriptors: the temporary pool, the shared empty string and the
// three-way comparison.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "vq/runtime.h"

namespace vq {
namespace {

// Returned for empty input and on failure. string_set and release_string refuse to touch it, so it
// stays empty.
StringDescriptor empty_descriptor{nullptr, 0, 0};
StringDescriptor pool[kTemporaryPoolSize];
// Marks taken slots. pool_used and pool_in_use change only under pool_mutex.
bool pool_used[kTemporaryPoolSize];
int pool_in_use = 0;
std::mutex pool_mutex;  // the console control handler's thread may take strings too

bool in_pool(const StringDescriptor* s) {
    return s >= pool && s < pool + kTemporaryPoolSize;
}

}  // namespace

StringDescriptor* empty_string() { return &empty_descriptor; }

// Copies the bytes into a new NUL-terminated block and stores it in a free slot flagged
// kTemporaryString, with capacity length+1. On empty input, failed allocation or a full pool it
// returns the shared empty descriptor, freeing the block first when the pool is full.
StringDescriptor* make_temp_string(const void* bytes, int length) {
    if (length <= 0 || !bytes) return &empty_descriptor;
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!data) return &empty_descriptor;
    std::lock_guard<std::mutex> guard(pool_mutex);
    for (int i = 0; i < kTemporaryPoolSize; ++i) {
        if (pool_used[i]) continue;
        pool_used[i] = true;
        ++pool_in_use;
        std::memcpy(data, bytes, static_cast<size_t>(length));
        data[length] = 0;
        pool[i] = {data, static_cast<uint32_t>(length) | kTemporaryString,
                   static_cast<uint32_t>(length) + 1};
        return &pool[i];
    }
    std::free(data);
    return &empty_descriptor;
}

// Unlike make_temp_string, a full pool returns nullptr here, and the slot starts with no data.
StringDescriptor* new_temp_string() {
    std::lock_guard<std::mutex> guard(pool_mutex);
    for (int i = 0; i < kTemporaryPoolSize; ++i) {
        if (pool_used[i]) continue;
        pool_used[i] = true;
        ++pool_in_use;
        pool[i] = {nullptr, kTemporaryString, 0};
        return &pool[i];
    }
    return nullptr;
}

// Replaces the content but keeps only the kTemporaryString bit. The new block is built before the
// old one is freed, so a failed allocation leaves s unchanged and returns false.
bool string_set(StringDescriptor* s, const void* bytes, int length) {
    if (!s || s == &empty_descriptor) return false;
    if (length < 0 || !bytes) length = 0;
    const uint32_t flag = s->length & kTemporaryString;
    if (length == 0) {
        std::free(s->data);
        *s = {nullptr, flag, 0};
        return true;
    }
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!data) return false;
    std::memcpy(data, bytes, static_cast<size_t>(length));
    data[length] = 0;
    std::free(s->data);
    *s = {data, static_cast<uint32_t>(length) | flag, static_cast<uint32_t>(length) + 1};
    return true;
}

// destination_size -1 means destination is a descriptor. Any other size is a fixed buffer that
// gets at most size-1 bytes and a NUL. Example: size 4 and length 10 copies 3 bytes and sets byte
// 3 to 0. A size of 0 or below writes nothing.
bool string_assign(void* destination, int destination_size, const void* bytes, int length) {
    if (!destination) return false;
    if (length < 0 || !bytes) length = 0;
    if (destination_size == -1) return string_set(static_cast<StringDescriptor*>(destination), bytes, length);
    if (destination_size <= 0) return true;
    const int n = length < destination_size - 1 ? length : destination_size - 1;
    if (n > 0) std::memcpy(destination, bytes, static_cast<size_t>(n));
    static_cast<char*>(destination)[n] = 0;
    return true;
}

// Only temporary strings have their data freed, but a pool slot is returned to the pool whatever
// its flag.
void release_string(StringDescriptor* s) {
    if (!s || s == &empty_descriptor) return;
    if (s->length & kTemporaryString) {
        std::free(s->data);
        s->data = nullptr;
        s->length = 0;
        s->capacity = 0;
    }
    if (in_pool(s)) {
        std::lock_guard<std::mutex> guard(pool_mutex);
        size_t i = static_cast<size_t>(s - pool);
        if (pool_used[i]) {
            pool_used[i] = false;
            --pool_in_use;
        }
    }
}

int temp_strings_in_use() {
    std::lock_guard<std::mutex> guard(pool_mutex);
    return pool_in_use;
}

// Size -1 marks a descriptor; any other size marks a NUL-terminated string, and the size itself is
// unused. Bytes are compared up to the shorter length, then the longer string counts as greater.
// The result is -1, 0 or 1.
int string_compare(const void* a, int size_a, const void* b, int size_b) {
    const bool a_desc = size_a == -1, b_desc = size_b == -1;
    auto data_of = [](const void* p, bool desc) -> const char* {
        return desc ? static_cast<const StringDescriptor*>(p)->data : static_cast<const char*>(p);
    };
    auto length_of = [](const void* p, bool desc) -> size_t {
        if (desc) {
            auto d = static_cast<const StringDescriptor*>(p);
            return d->data ? d->length & ~kTemporaryString : 0;
        }
        return std::strlen(static_cast<const char*>(p));
    };
    int result;
    if (a && b) {
        const size_t la = length_of(a, a_desc), lb = length_of(b, b_desc);
        const size_t n = la < lb ? la : lb;
        int c = n ? std::memcmp(data_of(a, a_desc), data_of(b, b_desc), n) : 0;
        if (c != 0)
            result = c > 0 ? 1 : -1;
        else
            result = la == lb ? 0 : (la > lb ? 1 : -1);
    } else if (a) {
        // A null pointer equals a descriptor with no data and is less than any other string.
        result = (a_desc && !data_of(a, true)) ? 0 : 1;
    } else if (b) {
        result = (b_desc && !data_of(b, true)) ? 0 : -1;
    } else {
        result = 0;
    }
    // Descriptor arguments are released after comparing, so temporary strings passed in are
    // consumed by the call.
    if (a_desc) release_string(static_cast<StringDescriptor*>(const_cast<void*>(a)));
    if (b_desc) release_string(static_cast<StringDescriptor*>(const_cast<void*>(b)));
    return result;
}

}  // namespace vq
