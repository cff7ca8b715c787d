#pragma once
// Base of everything a scene holds, and the weak handle scripts keep to each other.
// A Ref<T> goes empty the moment its target is destroyed, so a stale reference is caught, never
// followed (the engine's answer to the dangling "reference to a destroyed object").
#include <memory>
#include <string>
#include <type_traits>

namespace eng {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }
    bool alive() const { return life_->alive; }

protected:
    void markDead() { life_->alive = false; }

private:
    // Shared with every Ref to this object; only a Ref holds it.
    template <class T>
    friend class Ref;
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
    std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        reset(o.get());
    }
    void reset(T* p = nullptr) {
        ptr_ = p;
        token_ = p ? static_cast<const Object*>(p)->lifeToken() : nullptr;
    }
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    // True when the reference was set but its target has since been destroyed.
    bool stale() const { return token_ && !token_->alive; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace eng
