// Double workload: the spectral norm of the infinite matrix A(i, j) = 1 / ((i + j)(i + j + 1)
// / 2 + i + 1) on its first N rows and columns, by ten power iterations of A transposed times A,
// printed in billionths so that every peer prints the same digits.
public class Spectralnorm {
    static final int N = 600;

    static double a(int i, int j) {
        return 1.0 / ((i + j) * (i + j + 1) / 2 + i + 1);
    }

    static void times(double[] v, double[] av) {
        for (int i = 0; i < N; i++) {
            double sum = 0;
            for (int j = 0; j < N; j++) sum += a(i, j) * v[j];
            av[i] = sum;
        }
    }

    static void timesTransposed(double[] v, double[] atv) {
        for (int i = 0; i < N; i++) {
            double sum = 0;
            for (int j = 0; j < N; j++) sum += a(j, i) * v[j];
            atv[i] = sum;
        }
    }

    static void timesAtA(double[] v, double[] atav, double[] tmp) {
        times(v, tmp);
        timesTransposed(tmp, atav);
    }

    public static void main(String[] args) {
        double[] u = new double[N], v = new double[N], tmp = new double[N];
        for (int i = 0; i < N; i++) u[i] = 1.0;
        for (int k = 0; k < 10; k++) {
            timesAtA(u, v, tmp);
            timesAtA(v, u, tmp);
        }
        double vbv = 0, vv = 0;
        for (int i = 0; i < N; i++) {
            vbv += u[i] * v[i];
            vv += v[i] * v[i];
        }
        System.out.println("norm: " + Math.round(Math.sqrt(vbv / vv) * 1e9));
    }
}
