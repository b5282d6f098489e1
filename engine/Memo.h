#pragma once

#include <tuple>
#include <type_traits>

// Remembers the last result of a pure computation together with its inputs, and hands it
// back while the inputs stay the same. Parameters that have settled then cost nothing per
// sub-block, and the result is bit for bit what the computation gives. A computation that
// takes a Result& writes the new result over the last one instead of returning a copy.
template <typename Result, typename... Inputs>
class Memo
{
public:
    template <typename Compute>
    const Result& get (Compute&& compute, Inputs... inputs)
    {
        const std::tuple<Inputs...> key { inputs... };
        if (! valid || ! (key == lastInputs))
        {
            if constexpr (std::is_invocable_v<Compute, Result&>)
                compute (lastResult);
            else
                lastResult = compute();

            lastInputs = key;
            valid = true;
            ++computations;
        }
        return lastResult;
    }

    // The result and the inputs of the last get, for a caller that knows which inputs can
    // have changed since.
    const Result& value() const noexcept { return lastResult; }
    const std::tuple<Inputs...>& inputs() const noexcept { return lastInputs; }

    // Changes whenever get computes a new result.
    unsigned int version() const noexcept { return computations; }

private:
    std::tuple<Inputs...> lastInputs {};
    Result lastResult {};
    bool valid = false;
    unsigned int computations = 0;
};
