#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The parameter tree's undo history is shared with hosts, which read and replace the state from
// their own threads. The manager carries the lock that its users take; the framework's own tree
// flush takes the tree's lock instead (see PluginProcessor.h).
class GuardedUndoManager : public juce::UndoManager
{
public:
    GuardedUndoManager (juce::CriticalSection& lockToHold, int maxUnitsToKeep, int minTransactionsToKeep)
        : juce::UndoManager (maxUnitsToKeep, minTransactionsToKeep), lock (lockToHold)
    {
    }

    juce::CriticalSection& lock;
};

// Begins a new undo transaction, under the manager's lock when it has one. Nothing without one.
void beginUndoTransaction (juce::UndoManager* undoManager);
