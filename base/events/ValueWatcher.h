#pragma once
#include "Subscription.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cmath>
#include <functional>
#include <type_traits>

/** Polls one model field on the shared timer and calls back when it changed.
    The field may be an int, a bool, a double or a juce::String, plain or atomic
    (an atomic is read with a plain load). The owner keeps the field alive for as
    long as the watcher lives; destroying the watcher unsubscribes it first. */
template <typename Field>
class ValueWatcher
{
    template <typename T> struct Plain { using type = T; };
    template <typename T> struct Plain<std::atomic<T>> { using type = T; };

public:
    using Value = typename Plain<Field>::type;
    using Callback = std::function<void (const Value&)>;

    /** Starts from the field's current value; with callNow the callback runs once at once. */
    ValueWatcher (const Field& fieldToWatch, Callback onChangeToUse, bool callNow = false)
        : field (fieldToWatch), onChange (std::move (onChangeToUse)), lastValue (read())
    {
        if (callNow && onChange)
            onChange (lastValue);
    }

    /** A field of another type (an atomic given to a watcher of plain ints) would be
        read through a temporary that dies at once: refused at compile time. */
    template <typename Other>
    ValueWatcher (const Other&, Callback, bool = false) = delete;

    ValueWatcher (const ValueWatcher&) = delete;
    ValueWatcher& operator= (const ValueWatcher&) = delete;

    /** Compares now, as a tick would. */
    void poll()
    {
        auto current = read();
        if (isSame (lastValue, current))
            return;
        lastValue = current;
        if (onChange)
            onChange (lastValue);
    }

    const Value& getLastValue() const noexcept { return lastValue; }

    /** Takes the field's current value as seen, without a callback. */
    void resync() { lastValue = read(); }

    /** Doubles count as equal when they differ by at most the smaller magnitude
        times the double epsilon (no absolute floor); everything else compares exactly. */
    static bool isSame (const Value& a, const Value& b)
    {
        if constexpr (std::is_floating_point_v<Value>)
            return std::abs (a - b) <= std::min (std::abs (a), std::abs (b)) * std::numeric_limits<double>::epsilon();
        else
            return a == b;
    }

private:
    Value read() const
    {
        if constexpr (std::is_same_v<Field, Value>)
            return field;
        else
            return field.load();
    }

    const Field& field;
    Callback onChange;
    Value lastValue;
    // Last, so it is attached once everything above exists and detached first.
    ZB::Events::Subscription subscription { [this] { poll(); } };
};
