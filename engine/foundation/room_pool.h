/// The room of lists that a pass is done with, kept on their thread for the next pass to take, so that work done page
/// after page takes no memory of its own each time: a page's lists take the room that those of the page before took.
/// Bounded in how many lists it keeps and in how large each may be, so that what a page of many words took goes back
/// to the system, and what is kept stays small.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace ust {

template <typename T, std::size_t mostRooms, std::size_t largestRoom>
class RoomPool {
public:
    /// The pool of the calling thread: each thread keeps its own, which only it takes from.
    static RoomPool& ofThread() {
        thread_local RoomPool pool;
        return pool;
    }

    /// An empty list: the room given back last, where one is kept, or a new list.
    std::vector<T> take() {
        if (rooms_.empty())
            return {};
        std::vector<T> room = std::move(rooms_.back());
        rooms_.pop_back();
        return room;
    }

    /// Keeps the list's room, emptied, for the next to take: not where it has none, where it holds more than
    /// `largestRoom`, nor once `mostRooms` are kept, whose room goes back with the list. What is given last is taken
    /// first.
    void give(std::vector<T> room) {
        if (room.capacity() == 0 || room.capacity() > largestRoom || rooms_.size() >= mostRooms)
            return;
        room.clear();
        rooms_.push_back(std::move(room));
    }

    /// How many rooms are kept.
    std::size_t size() const { return rooms_.size(); }

private:
    std::vector<std::vector<T>> rooms_;
};

} // namespace ust
