-- Integer workload with LuaJIT's 64-bit integers (int64_t cdata and its bit library;
-- ../lua/longhash.lua is the same program with Lua 5.4's integers): 64-bit FNV-1a over the
-- bytes of a large array filled by a 64-bit linear congruential generator, repeated with one
-- element changed each time.
local bxor, band, rshift = bit.bxor, bit.band, bit.rshift
local SIZE = 4096
local REPS = 600
local FNV_OFFSET = -3750763034362895579LL  -- 0xcbf29ce484222325
local FNV_PRIME = 0x100000001b3LL
local MULTIPLIER = 6364136223846793005LL
local INCREMENT = 1442695040888963407LL

local function hash(data)
  local h = FNV_OFFSET
  for i = 0, SIZE - 1 do
    local v = data[i]
    for k = 0, 56, 8 do
      h = bxor(h, band(rshift(v, k), 0xFF))
      h = h * FNV_PRIME
    end
  end
  return h
end

-- A 64-bit integer as Lua 5.4 prints it: without the LL suffix.
local function show(n) return (tostring(n):gsub("LL$", "")) end

local data = {}
local state = 42LL
for i = 0, SIZE - 1 do
  state = state * MULTIPLIER + INCREMENT
  data[i] = state
end
local h = 0LL
for _ = 1, REPS do
  h = hash(data)
  state = state * MULTIPLIER + INCREMENT
  local index = tonumber(rshift(state, 33) % SIZE)
  data[index] = bxor(data[index], h)
end
print("hash: " .. show(h))
print("state: " .. show(state))
