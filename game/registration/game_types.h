// Registers every authorable type the runner's content may use.
#pragma once

namespace runner {
void RegisterGameTypes();
}
