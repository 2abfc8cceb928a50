/*
 * Passes the start credit to MemoryManager, or does nothing without an instance.
 */
#include "services/FirstStartCredit.h"

#include "services/MemoryManager.h"

void FirstStartCredit::Start() {
    if (MemoryManager::Instance) MemoryManager::Instance->PayStartCredit();
}
