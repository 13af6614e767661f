#pragma once

#include <atomic>

// Runs an update that derives its results from several settings, for any number of callers on
// any threads, without ever making one wait: a caller that finds the update already running
// leaves its request to the one running it, which repeats the update until no request is left.
// Each run reads the settings afresh, so once every caller has returned the results follow the
// latest value of each setting, and no two runs ever overlap.
class LatestUpdate
{
public:
    template <typename Update>
    void run (Update&& update) noexcept
    {
        requested.store (true);

        while (requested.load())
        {
            if (running.exchange (true))
                return; // the caller running it sees the request once it is done

            requested.store (false);
            update();
            running.store (false);
        }
    }

private:
    std::atomic<bool> requested { false };
    std::atomic<bool> running { false };
};
