#pragma once
// Authored fields. Every component (and every record inside one) describes its authored fields
// once, by name:
//
//   void describe(FieldVisitor& f) override {
//       f.field("m_Speed", m_Speed);
//       f.field("joystick", joystick);      // Ref<FixedJoystick>
//       f.field("m_Shell", m_Shell);        // Asset<Prefab>
//   }
//
// The same description serves the scene and template loader, the scene dump and template cloning.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"

namespace tb {

class GameObject;
class Component;
class FieldVisitor;

// A reference field seen without its target type.
class RefField {
public:
    virtual ~RefField() = default;
    virtual bool isComponentRef() const = 0;
    virtual GameObject* targetObject() const = 0;   // the referenced object (or the component's object)
    virtual Component* targetComponent() const = 0; // none for object references
    // Points the reference at the object itself, or at its first component of the field's type.
    virtual bool assignObject(GameObject* object) = 0;
    virtual bool assignComponent(Component* component) = 0;
    virtual void clear() = 0;
    virtual std::unique_ptr<RefField> clone() const = 0;
    virtual const char* targetTypeName() const = 0;
};

// An asset reference (template, clip, sprite, catalog) seen without its type.
class AssetField {
public:
    virtual ~AssetField() = default;
    virtual const std::string& path() const = 0;
    // Loads (or finds in the cache) the asset at `path`; "" clears. Returns false with `error` set.
    virtual bool resolve(const std::string& path, std::string& error) = 0;
};

class ListField {
public:
    virtual ~ListField() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual void visitElement(size_t index, FieldVisitor& visitor) = 0;
};

class StructField {
public:
    virtual ~StructField() = default;
    virtual void describe(FieldVisitor& visitor) = 0;
};

template <class T>
concept Describable = requires(T& t, FieldVisitor& v) {
    t.describe(v);
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
concept AssetHandle = requires(T& t) {
    typename T::AssetType;
    t.field();
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // A name of "" means: the value itself (a list element).
    virtual void visit(const char* name, bool& v) = 0;
    virtual void visit(const char* name, int& v) = 0;
    virtual void visit(const char* name, float& v) = 0;
    virtual void visit(const char* name, std::string& v) = 0;
    virtual void visit(const char* name, glm::vec2& v) = 0;
    virtual void visit(const char* name, glm::vec3& v) = 0;
    virtual void visit(const char* name, glm::vec4& v) = 0; // colours: [r, g, b, a] in 0..1
    virtual void visit(const char* name, glm::quat& v) = 0; // Euler degrees in files
    virtual void visit(const char* name, RefField& v) = 0;
    virtual void visit(const char* name, AssetField& v) = 0;
    virtual void visit(const char* name, ListField& v) = 0;
    virtual void visit(const char* name, StructField& v) = 0;

    template <class T>
    void field(const char* name, T& value);
};

namespace detail {

template <class T>
class RefAdapter final : public RefField {
public:
    explicit RefAdapter(Ref<T>& ref) : ref_(ref) {}
    bool isComponentRef() const override { return !std::is_same_v<T, GameObject>; }
    GameObject* targetObject() const override;
    Component* targetComponent() const override;
    bool assignObject(GameObject* object) override;
    bool assignComponent(Component* component) override;
    void clear() override { ref_ = nullptr; }
    std::unique_ptr<RefField> clone() const override { return std::make_unique<RefAdapter>(ref_); }
    const char* targetTypeName() const override;

private:
    Ref<T>& ref_;
};

template <class E>
class ListAdapter final : public ListField {
public:
    explicit ListAdapter(std::vector<E>& list) : list_(list) {}
    size_t size() const override { return list_.size(); }
    void resize(size_t n) override { list_.resize(n); }
    void visitElement(size_t index, FieldVisitor& visitor) override { visitor.field("", list_[index]); }

private:
    std::vector<E>& list_;
};

template <class T>
class StructAdapter final : public StructField {
public:
    explicit StructAdapter(T& value) : value_(value) {}
    void describe(FieldVisitor& visitor) override { value_.describe(visitor); }

private:
    T& value_;
};

} // namespace detail

template <class T>
void FieldVisitor::field(const char* name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int raw = static_cast<int>(value);
        visit(name, raw);
        value = static_cast<T>(raw);
    } else if constexpr (IsRef<T>::value) {
        detail::RefAdapter adapter(value);
        visit(name, static_cast<RefField&>(adapter));
    } else if constexpr (IsVector<T>::value) {
        if constexpr (std::is_same_v<typename T::value_type, bool>) {
            static_assert(!sizeof(T), "use std::vector<int> for flags");
        } else {
            detail::ListAdapter<typename T::value_type> adapter(value);
            visit(name, static_cast<ListField&>(adapter));
        }
    } else if constexpr (AssetHandle<T>) {
        auto adapter = value.field();
        visit(name, static_cast<AssetField&>(adapter));
    } else if constexpr (Describable<T>) {
        detail::StructAdapter<T> adapter(value);
        visit(name, static_cast<StructField&>(adapter));
    } else {
        visit(name, value);
    }
}

} // namespace tb
