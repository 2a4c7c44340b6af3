-- Integer workload (Lua 5.4's 64-bit integers): 64-bit FNV-1a over the bytes of a large array
-- filled by a 64-bit linear congruential generator, repeated with one element changed each time.
local SIZE = 1 << 12
local REPS = 600
local FNV_OFFSET = 0xcbf29ce484222325
local FNV_PRIME = 0x100000001b3

local function hash(data)
  local h = FNV_OFFSET
  for i = 0, SIZE - 1 do
    local v = data[i]
    for k = 0, 56, 8 do
      h = h ~ ((v >> k) & 0xFF)
      h = h * FNV_PRIME
    end
  end
  return h
end

local data = {}
local state = 42
for i = 0, SIZE - 1 do
  state = state * 6364136223846793005 + 1442695040888963407
  data[i] = state
end
local h = 0
for _ = 1, REPS do
  h = hash(data)
  state = state * 6364136223846793005 + 1442695040888963407
  local index = (state >> 33) % SIZE
  data[index] = data[index] ~ h
end
print("hash: " .. h)
print("state: " .. state)
