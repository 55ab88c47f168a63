#pragma once

namespace redoubt {

class Driver;

/// Aims each ready hero skill at the enemy nearest the base, by dragging its button; answers whether any fired.
bool PlayHeroSkills(Driver& d);

}  // namespace redoubt
