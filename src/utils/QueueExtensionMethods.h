#pragma once
#include <queue>
#include <vector>

namespace utils {

class QueueExtensionMethods {
  public:
    // Enqueues every element of `list`, first to last.
    template <typename T, typename Container>
    static void ToQueue(std::queue<T, Container>& queue, const std::vector<T>& list) {
        for (const T& item : list)
            queue.push(item);
    }
};

}  // namespace utils
