#pragma once
// Integer handles for objects that records keep in 32-bit fields: a field holds
// a handle, never an address. Handle 0 means none; handles are not reused while
// the counter lasts, so a stale handle finds nothing instead of another object.
#include <cstdint>
#include <unordered_map>

namespace plat {

template <class T>
class HandleTable {
public:
    // The object's handle, made on first use; 0 for null.
    uint32_t Add(T* object) {
        if (!object) return 0;
        if (auto it = byObject_.find(object); it != byObject_.end()) return it->second;
        uint32_t h;
        do {
            h = next_++;
        } while (h == 0 || byHandle_.count(h));
        byHandle_[h] = object;
        byObject_[object] = h;
        return h;
    }
    // The object of a handle; null for 0, unknown or removed handles.
    T* Get(uint32_t handle) const {
        auto it = byHandle_.find(handle);
        return it == byHandle_.end() ? nullptr : it->second;
    }
    // The object's handle, or 0 when it has none.
    uint32_t Find(const T* object) const {
        auto it = byObject_.find(const_cast<T*>(object));
        return it == byObject_.end() ? 0 : it->second;
    }
    // Forgets an object (call it when the object goes away).
    void Remove(const T* object) {
        auto it = byObject_.find(const_cast<T*>(object));
        if (it == byObject_.end()) return;
        byHandle_.erase(it->second);
        byObject_.erase(it);
    }
    size_t Size() const { return byHandle_.size(); }

private:
    std::unordered_map<uint32_t, T*> byHandle_;
    std::unordered_map<T*, uint32_t> byObject_;
    uint32_t next_ = 1;
};

}  // namespace plat
