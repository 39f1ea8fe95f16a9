/*
 * Gives typed, shared handles to assets over a cache that stores untyped pointers. A load looks in
 * the cache first, then marks the path as loading, runs the type's loader and stores the result,
 * so later loads of the same type and path share one object. The nested Field lets code that does
 * not know T read a handle's path and replace its asset by path.
 */
#pragma once
// References to loaded assets (templates, clips, sprites, catalogs) by path, shared through a cache.
// An asset type T provides `static std::shared_ptr<T> loadAsset(const std::string& path, std::string& error)`
// or a specialisation of AssetLoader<T>.
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/Fields.h"

namespace tb {

template <class T>
struct AssetLoader {
    static std::shared_ptr<T> load(const std::string& path, std::string& error) { return T::loadAsset(path, error); }
};

class AssetCache {
public:
    static std::shared_ptr<void> find(std::type_index type, const std::string& path);
    static void put(std::type_index type, const std::string& path, std::shared_ptr<void> asset);
    static void clear();
    // Guards against templates that include themselves.
    static bool beginLoading(std::type_index type, const std::string& path);
    static void endLoading(std::type_index type, const std::string& path);
};

template <class T>
class Asset {
public:
    using AssetType = T;

    Asset() = default;
    Asset(std::shared_ptr<T> asset, std::string path) : asset_(std::move(asset)), path_(std::move(path)) {}

    // Loads through the cache; an empty handle with `error` set on failure.
    static Asset load(const std::string& path, std::string& error) {
        std::type_index type(typeid(T));
        // The cast back from void is valid because the key includes T's own type.
        if (auto cached = AssetCache::find(type, path)) return Asset(std::static_pointer_cast<T>(cached), path);
        // The cache is filled only after loading, so an asset that reaches itself misses it above
        // and is caught here instead of recursing without end.
        if (!AssetCache::beginLoading(type, path)) {
            error = "asset " + path + " includes itself";
            return {};
        }
        std::shared_ptr<T> loaded = AssetLoader<T>::load(path, error);
        // The mark is removed before the result is checked, so a failed load can be tried again;
        // failures are not cached.
        AssetCache::endLoading(type, path);
        if (!loaded) return {};
        AssetCache::put(type, path, loaded);
        return Asset(std::move(loaded), path);
    }

    T* get() const { return asset_.get(); }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::string& path() const { return path_; }
    const std::shared_ptr<T>& shared() const { return asset_; }

    // Compares the object, not the path: two empty handles are equal.
    friend bool operator==(const Asset& a, const Asset& b) { return a.asset_ == b.asset_; }

    // Holds a reference to the handle, which must therefore outlive it.
    class Field final : public AssetField {
    public:
        explicit Field(Asset& a) : a_(a) {}
        const std::string& path() const override { return a_.path_; }
        bool resolve(const std::string& path, std::string& error) override {
            // An empty path means no asset and counts as success.
            if (path.empty()) {
                a_ = Asset();
                return true;
            }
            Asset loaded = Asset::load(path, error);
            if (!loaded) return false;
            // Assigned only after a successful load, so a failure leaves the old asset and path in
            // place.
            a_ = std::move(loaded);
            return true;
        }

    private:
        Asset& a_;
    };
    Field field() { return Field(*this); }

private:
    std::shared_ptr<T> asset_;
    std::string path_;
};

} // namespace tb
