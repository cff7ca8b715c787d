#!/usr/bin/env bash
# The engine layer must know nothing of the game: no game class, tag, key or text under engine/.
# Lists distinctive names of the game; a hit prints the file and line and fails.
set -u
cd "$(dirname "$0")/.."
names='ManagingLevel|LevelsManagement|VehicleMenu|VideoAdsButton|StuntDetect|MobileInput|LevelManager|PrimaryAds|UAds|adshandler|soundManager|diamondScoring|CarScores|SpawnThresh|WinPopUp|PausePanel|CheckInernetConnection|ConscentPopup|RateUs|LoadingScreen|MoneyCollection|MissionSelect|CarSelection|GameTimerScript|admob|ConsentPopUp|LevelComplete|CurrentCar|Main Menu|Level_Selection|Free Mode|Stuntline|stuntline|DiamongName|rewardedVideoZone|ShowVideoAds|CacheInterstitial'
if grep -rnE "$names" engine/ ; then
  echo "check_layers: the names above belong to the game and must not appear under engine/" >&2
  exit 1
fi
echo "check_layers: engine/ holds no game names"

# Nothing runs a shell: programs are started with an argument vector (posix_spawnp).
if grep -rnE '(^|[^_[:alnum:]])(system|popen)[[:space:]]*\(|"/bin/sh"' engine game app --include='*.cpp' --include='*.hpp'; then
  echo "check_layers: the calls above run a shell; start programs with an argument vector" >&2
  exit 1
fi
echo "check_layers: no shell is run anywhere"
