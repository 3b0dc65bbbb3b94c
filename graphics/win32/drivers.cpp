// The Windows driver list, in trial order.
#include "graphics/driver_list.h"

namespace vq {

const DisplayDriver* const platform_drivers[] = {nullptr};

}  // namespace vq
