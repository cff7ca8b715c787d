#include "game/register.hpp"

// Each folder of game/ registers its own scripts in its register.cpp, one function named after
// the folder: game/<folder>/register.{hpp,cpp} with `void register<Folder>Types()`. A new script
// is one line in its folder's function; a new folder is one include and one call here, in the
// order of the folders below (a type registered with .base<B>() needs B registered before it).
#include "game/ads/register.hpp"
#include "game/effects/register.hpp"
#include "game/flow/register.hpp"
#include "game/level/register.hpp"
#include "game/menus/register.hpp"
#include "game/missions/register.hpp"
#include "game/objects/register.hpp"
#include "game/vehicles/register.hpp"

void registerGameTypes() {
    game::registerFlowTypes();
    game::registerLevelTypes();
    game::registerObjectsTypes();
    game::registerAdsTypes();
    game::registerEffectsTypes();
    game::registerVehicleTypes();
    game::registerMenusTypes();
    game::registerMissionsTypes();
}
