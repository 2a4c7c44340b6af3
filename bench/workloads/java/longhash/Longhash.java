// Long workload: 64-bit FNV-1a over the bytes of a large long[] filled by a 64-bit linear
// congruential generator, repeated with one element changed each time.
public class Longhash {
    static final int SIZE = 1 << 12;  // 32 KiB of longs: half the heap
    static final int REPS = 600;
    static final long FNV_OFFSET = 0xcbf29ce484222325L;
    static final long FNV_PRIME = 0x100000001b3L;

    static long hash(long[] data) {
        long h = FNV_OFFSET;
        for (int i = 0; i < data.length; i++) {
            long v = data[i];
            for (int k = 0; k < 64; k += 8) {
                h ^= (v >>> k) & 0xFF;
                h *= FNV_PRIME;
            }
        }
        return h;
    }

    public static void main(String[] args) {
        long[] data = new long[SIZE];
        long state = 42;
        for (int i = 0; i < SIZE; i++) {
            state = state * 6364136223846793005L + 1442695040888963407L;
            data[i] = state;
        }
        long h = 0;
        for (int r = 0; r < REPS; r++) {
            h = hash(data);
            state = state * 6364136223846793005L + 1442695040888963407L;
            data[(int) ((state >>> 33) % SIZE)] ^= h;
        }
        System.out.println("hash: " + h);
        System.out.println("state: " + state);
    }
}
