/*
 * Generates a getter and setter for each quest counter from one macro, both going through
 * SavePrefs under the same key. No counter is cached here, so raising one takes a get followed by
 * a set.
 */
#include "foundation/QuestValue.h"

#include "foundation/SavePrefs.h"

namespace redoubt {

#define QUEST_COUNTER(get, set, key, def)                                \
    int QuestValue::get() { return SavePrefs::GetInt(key, def); }      \
    void QuestValue::set(int v) { SavePrefs::SetInt(key, v); }

// The quoted keys are part of the saved data: after a renaming, the counter would read its default
// again instead of the player's progress.
QUEST_COUNTER(countCompleteAll, SetCountCompleteAll, "CountCompleteAllQuest", 0)
QUEST_COUNTER(countEarnGoldQuest, SetCountEarnGoldQuest, "CountEarnGoldQuest", 0)
QUEST_COUNTER(countEarnNewStar, SetCountEarnNewStar, "CountEarnNewStarQuest", 0)
QUEST_COUNTER(countKillEnemies, SetCountKillEnemies, "CountKillEnemiesQuest", 0)
QUEST_COUNTER(countLogin, SetCountLogin, "CountLoginQuest", 1)
QUEST_COUNTER(countUseGold, SetCountUseGold, "CountUseGoldQuest", 0)
QUEST_COUNTER(countWinContinuousStage, SetCountWinContinuousStage, "CountWinContinuousStageQuest", 0)
QUEST_COUNTER(countStageWin, SetCountStageWin, "CountStageWinQuest", 0)
QUEST_COUNTER(countUseItem, SetCountUseItem, "CountUseItemQuest", 0)

#undef QUEST_COUNTER

}  // namespace redoubt
