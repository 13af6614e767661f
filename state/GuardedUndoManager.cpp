/*
 * Starts an undo transaction, under the shared lock when the manager is guarded; a null manager is
 * skipped.
 */
#include "state/GuardedUndoManager.h"

void beginUndoTransaction (juce::UndoManager* undoManager)
{
    if (auto* guarded = dynamic_cast<GuardedUndoManager*> (undoManager))
    {
        const juce::ScopedLock lock (guarded->lock);
        guarded->beginNewTransaction();
    }
    else if (undoManager != nullptr)
    {
        undoManager->beginNewTransaction();
    }
}
