#pragma once

#include <memory>

// A run-wide object that is created the first time any code touches it and
// can be released at shutdown (the next touch creates a fresh one).
template <class T>
class AutoInstance
{
public:
    constexpr AutoInstance() = default;
    AutoInstance(const AutoInstance &) = delete;
    AutoInstance &operator=(const AutoInstance &) = delete;

    T *operator->() { return &get(); }
    T &operator*() { return get(); }
    T &get()
    {
        if (!m_object)
            m_object = std::make_unique<T>();
        return *m_object;
    }
    bool exists() const { return m_object != nullptr; }
    void release() { m_object.reset(); }

private:
    std::unique_ptr<T> m_object;
};
