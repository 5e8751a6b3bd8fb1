// The generators' out-of-line members.
#include "harness/catch2_layer/generators.hpp"

namespace Catch {

const char* GeneratorException::what() const noexcept { return message_; }

namespace Generators {

GeneratorUntypedBase::~GeneratorUntypedBase() = default;

}  // namespace Generators
}  // namespace Catch
