/*
 * Registers the unit and enemy data classes by name; BaseDatabase is not among them.
 */
#include "foundation/UnitData.h"

namespace redoubt {

REGISTER_DATA(BaseData)
REGISTER_DATA(AttackData)
REGISTER_DATA(EnemyData)
REGISTER_DATA(InvesterData)
REGISTER_DATA(CrawlerData)
REGISTER_DATA(CyperTronData)
REGISTER_DATA(EnemyDatabase)

}  // namespace redoubt
