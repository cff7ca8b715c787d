#!/usr/bin/env bash
# The layers of the code, checked: the engine knows nothing of the game, no include points up
# the layers, and nothing runs a shell. Usage: check_layers.sh [tree] (default: this project).
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0

# ---- the engine holds no game names ----
# Lists distinctive names of the game; a hit prints the file and line and fails.
names='ManagingLevel|LevelsManagement|VehicleMenu|VideoAdsButton|StuntDetect|MobileInput|LevelManager|PrimaryAds|UAds|adshandler|soundManager|diamondScoring|CarScores|SpawnThresh|WinPopUp|PausePanel|CheckInernetConnection|ConscentPopup|RateUs|LoadingScreen|MoneyCollection|MissionSelect|CarSelection|GameTimerScript|admob|ConsentPopUp|LevelComplete|CurrentCar|Main Menu|Level_Selection|Free Mode|Stuntline|stuntline|DiamongName|rewardedVideoZone|ShowVideoAds|CacheInterstitial'
if [ -d engine ] && grep -rnE "$names" engine/ ; then
  echo "check_layers: the names above belong to the game and must not appear under engine/" >&2
  status=1
else
  echo "check_layers: engine/ holds no game names"
fi

# ---- includes point down the layers ----
# One line per layer, lowest first (docs/engine.md, "Layers"). A file may include its own module,
# the modules of lower layers, and the other modules of its group (modules joined by '+' would
# include each other; none do today). Modules on one line are independent of each other.
layers=(
  "core"
  "store data physics audio input net ads anim"
  "vehicle services ui"
  "traffic render"
  "platform"
  "game"
  "app"
)
declare -A rank group
for i in "${!layers[@]}"; do
  for unit in ${layers[$i]}; do
    IFS='+' read -ra members <<< "$unit"
    for m in "${members[@]}"; do rank[$m]=$i; group[$m]=$unit; done
  done
done

# engine/<module>/..., game/..., app/... -> the module's name (empty for anything else)
module_of() {
  local p=$1
  if [[ $p =~ ^engine/([A-Za-z0-9_]+)/ ]]; then REPLY=${BASH_REMATCH[1]}
  elif [[ $p == game/* ]]; then REPLY=game
  elif [[ $p == app/* ]]; then REPLY=app
  else REPLY=""
  fi
}

upward=0
dirs=()
for d in engine game app; do [ -d "$d" ] && dirs+=("$d"); done
if ((${#dirs[@]})); then
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    module_of "$target"; to=$REPLY
    [ -n "$to" ] || continue
    module_of "$file"; from=$REPLY
    for m in "$from" "$to"; do
      if [ -z "${rank[$m]+x}" ]; then
        echo "$file:$line: module '$m' is not in the layer table of scripts/check_layers.sh" >&2
        upward=1
        continue 2
      fi
    done
    [ "$from" = "$to" ] && continue
    [ "${group[$from]}" = "${group[$to]}" ] && continue
    if ((rank[$to] >= rank[$from])); then
      if ((rank[$to] == rank[$from])); then how="on the same layer as"; else how="above"; fi
      echo "$file:$line: $from includes $target, but $to is $how $from" >&2
      upward=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${dirs[@]}" \
             --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.c')
fi
if ((upward)); then
  echo "check_layers: the includes above point up the layers (or across one); see docs/engine.md" >&2
  status=1
else
  echo "check_layers: every include points down the layers"
fi

# ---- nothing runs a shell: programs are started with an argument vector (posix_spawnp) ----
if ((${#dirs[@]})) && grep -rnE '(^|[^_[:alnum:]])(system|popen)[[:space:]]*\(|"/bin/sh"' "${dirs[@]}" --include='*.cpp' --include='*.hpp'; then
  echo "check_layers: the calls above run a shell; start programs with an argument vector" >&2
  status=1
else
  echo "check_layers: no shell is run anywhere"
fi
exit $status
