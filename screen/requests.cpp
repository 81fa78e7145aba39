#include "screen/requests.h"

namespace tarvolis {

ScreenRequests& Requests() {
  static ScreenRequests* const requests = new ScreenRequests();
  return *requests;
}

}  // namespace tarvolis
