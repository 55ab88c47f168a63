#pragma once
// The saved progress counters that quests read. Each is a scrambled saved number, read and written at
// once; the code that sees the event raises it (the gold setter, new stars, kills, battle results, item
// use), and the quests reset them.
namespace redoubt {

class QuestValue {
public:
    static int countCompleteAll();  ///< daily quests claimed
    static void SetCountCompleteAll(int v);
    static int countEarnGoldQuest();  ///< gold earned
    static void SetCountEarnGoldQuest(int v);
    static int countEarnNewStar();  ///< new stars won
    static void SetCountEarnNewStar(int v);
    static int countKillEnemies();
    static void SetCountKillEnemies(int v);
    static int countLogin();  ///< 1 by default
    static void SetCountLogin(int v);
    static int countUseGold();  ///< gold spent
    static void SetCountUseGold(int v);
    static int countWinContinuousStage();
    static void SetCountWinContinuousStage(int v);
    static int countStageWin();
    static void SetCountStageWin(int v);
    static int countUseItem();
    static void SetCountUseItem(int v);
};

}  // namespace redoubt
