#pragma once
// The class-level values level scripts share, and their reset at level start.
namespace game {

// CarScores._isCarCollided = false, SpawnThresh.count = 0, diamondScoring.playerRotation =
// identity. diamondScoring.DiamongName is not reset: the next level's diamonds write "0".
void resetSharedLevelState();

}  // namespace game
