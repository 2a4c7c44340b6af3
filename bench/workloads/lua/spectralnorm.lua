-- Double workload: the spectral norm of the infinite matrix A(i, j) = 1 / ((i + j)(i + j + 1)
-- / 2 + i + 1) on its first N rows and columns, by ten power iterations of A transposed times A,
-- printed in billionths so that every peer prints the same digits.
local N = 600

local function a(i, j)
  local ij = i + j
  return 1.0 / (ij * (ij + 1) / 2 + i + 1)
end

local function times(v, av)
  for i = 0, N - 1 do
    local sum = 0.0
    for j = 0, N - 1 do sum = sum + a(i, j) * v[j] end
    av[i] = sum
  end
end

local function timesTransposed(v, atv)
  for i = 0, N - 1 do
    local sum = 0.0
    for j = 0, N - 1 do sum = sum + a(j, i) * v[j] end
    atv[i] = sum
  end
end

local function timesAtA(v, atav, tmp)
  times(v, tmp)
  timesTransposed(tmp, atav)
end

local u, v, tmp = {}, {}, {}
for i = 0, N - 1 do u[i], v[i], tmp[i] = 1.0, 0.0, 0.0 end
for _ = 1, 10 do
  timesAtA(u, v, tmp)
  timesAtA(v, u, tmp)
end
local vbv, vv = 0.0, 0.0
for i = 0, N - 1 do
  vbv = vbv + u[i] * v[i]
  vv = vv + v[i] * v[i]
end
print(string.format("norm: %d", math.floor(math.sqrt(vbv / vv) * 1e9 + 0.5)))
