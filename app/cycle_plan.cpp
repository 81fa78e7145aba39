#include "app/cycle_plan.h"

#include "base/text_keys.h"
#include "model/local_address.h"
#include "model/shared_state.h"

namespace tarvolis {

WakePlan WakePlanForCycle(int32_t cycleNumber, int32_t wakeSweepCount) {
  if (cycleNumber <= 1) return {};
  const bool first = wakeSweepCount == 0;
  return {true, first ? 2 : 1, first ? 9000 : 5000};
}

Text JoinAnnouncedAddresses(TextView mdns, TextView wsd) {
  if (wsd.empty()) return Text(mdns);
  if (mdns.empty()) return Text(wsd);
  Text joined(mdns);
  joined += u',';
  joined += wsd;
  return joined;
}

bool IsAnnouncedHostOfSubnet(TextView item, TextView prefix) {
  // Any host of the prefix's /24 stands for the local address in the shared rule.
  return item.starts_with(prefix) && IsLocalSubnetHost(item, Text(prefix) + u"1");
}

std::deque<TScanTask> BuildScanQueue(TextView prefix, TextView announced) {
  std::deque<TScanTask> queue;
  for (int32_t host = 1; host <= 254; ++host) {
    TScanTask task;
    task.ip = Text(prefix) + AsciiText(std::to_string(host).c_str());
    queue.push_back(std::move(task));
  }
  size_t start = 0;
  while (start <= announced.size() && !announced.empty()) {
    size_t comma = announced.find(u',', start);
    if (comma == TextView::npos) comma = announced.size();
    const Text item = Trim(announced.substr(start, comma - start));
    if (IsAnnouncedHostOfSubnet(item, prefix)) {
      TScanTask task;
      task.ip = item;
      queue.push_front(std::move(task));
    }
    start = comma + 1;
  }
  return queue;
}

Text WindowTitle(TextView supportAddress) {
  Text title = u"Tarvolis - Build ";
  title += BuildNumber;
  // Without an address the sentence would ask the user to write to nobody.
  if (Trim(supportAddress).empty()) return title;
  title += Text(21, u' ');
  title += u"---INVIARE UNO SCREENSHOT E IL LOG GENERATO A:";
  title += Text(3, u' ');
  title += supportAddress;
  title += Text(4, u' ');
  title += u"per aiutarmi nello sviluppo, grazie!!!";
  return title;
}

}  // namespace tarvolis
