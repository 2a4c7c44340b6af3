-- The string switch as an if-elseif chain over eight words, 1000 rounds, done 100 times.
local words = {"north", "south", "east", "west", "up", "down", "fire", "none"}
local sum = 0
for repeat_ = 1, 100 do
  for round = 0, 999 do
    local w = words[(round & 7) + 1]
    if w == "north" then sum = sum + 1
    elseif w == "south" then sum = sum + 2
    elseif w == "east" then sum = sum + 3
    elseif w == "west" then sum = sum + 4
    elseif w == "up" then sum = sum + 5
    elseif w == "down" then sum = sum + 6
    elseif w == "fire" then sum = sum + 7
    else sum = sum + 8 end
  end
end
print(sum)
