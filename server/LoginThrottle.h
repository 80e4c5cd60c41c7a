// Slows down password guessing: an address may make a few guesses within a
// window, then it is refused for a while. A guess counts when it is
// submitted, before its password is checked, so guesses sent at once on
// parallel connections get no more tries than guesses sent one after
// another. A guess that proves right is given back, so a busy address with
// good passwords (a benchmark, a shared gateway) is never held: while the
// address has used its tries but some are still being checked, a further
// guess waits for their outcome instead of being refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int maxGuesses, Clock::duration window, Clock::duration penalty);

    enum class Guess {
        Counted,  // go ahead; Resolve it when its password has been checked
        Wait,     // ask again when one of the address's guesses is resolved
        Refused,  // the address is held
    };
    Guess TryGuess(uint32_t address, Clock::time_point now);
    // A counted guess proved right (given back) or wrong.
    void Resolve(uint32_t address, bool right);
    // Drops addresses with nothing left to remember.
    void Prune(Clock::time_point now);

private:
    struct Record {
        int guesses = 0;   // counted in the current window
        int checking = 0;  // counted and not yet resolved
        Clock::time_point windowStart;
        Clock::time_point blockedUntil;
    };

    int maxGuesses_;
    Clock::duration window_;
    Clock::duration penalty_;
    std::unordered_map<uint32_t, Record> records_;
};
