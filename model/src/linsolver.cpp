// Dense complex solve of a multipole system in double precision: LU
// factorisation, solution, condition estimate and iterative refinement; the
// relative residual decides whether the multiple-precision fallback runs.
// Every solve leaves one record in "error_lin.dat".
#include <lapacke.h>

#include <cmath>
#include <limits>
#include <vector>

#include "linsolver_mod.h"

namespace vardolin::model {

namespace {

const char* const kStatusText[4] = {
    "Error code in LU decomposition : ", "Error code in LU backsubstitution : ",
    "Error code in condition number evaluation : ",
    "Error code in iterative improvment of solution : "};

}  // namespace

void linsolver(cplx* a, cplx* b, int n, double tol) {
  using lcplx = lapack_complex_double;
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);
  std::vector<cplx> AF(a, a + nn * nn);
  std::vector<cplx> X(b, b + nn);
  std::vector<lapack_int> IPIV(nn > 0 ? nn : 1);
  std::vector<cplx> WORK(2 * nn + 1);
  std::vector<double> RWORK(2 * nn + 1);
  double RCOND = 0.0, FERR = 0.0, BERR = 0.0;
  const lapack_int lda = n > 0 ? n : 1;

  // 1-norm of A: the largest column sum of moduli.
  double anorm = 0.0;
  for (std::size_t j = 0; j < nn; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i < nn; ++i) sum += std::abs(a[j * nn + i]);
    if (sum > anorm || std::isnan(sum)) anorm = sum;
  }

  // The four LAPACK steps, each called whatever the earlier ones returned.
  // The Fortran routines are called directly, so that each status code is
  // the routine's own INFO (the C interface shifts negative codes by one)
  // and no input is screened for nan.
  const char trans = 'N', one = '1';
  const lapack_int nl = n, nrhs = 1;
  lapack_int code[4] = {0, 0, 0, 0};
  LAPACK_zgetrf(&nl, &nl, reinterpret_cast<lcplx*>(AF.data()), &lda, IPIV.data(), &code[0]);
  LAPACK_zgetrs(&trans, &nl, &nrhs, reinterpret_cast<const lcplx*>(AF.data()), &lda, IPIV.data(),
                reinterpret_cast<lcplx*>(X.data()), &lda, &code[1]);
  LAPACK_zgecon(&one, &nl, reinterpret_cast<const lcplx*>(AF.data()), &lda, &anorm, &RCOND,
                reinterpret_cast<lcplx*>(WORK.data()), RWORK.data(), &code[2]);
  LAPACK_zgerfs(&trans, &nl, &nrhs, reinterpret_cast<const lcplx*>(a), &lda,
                reinterpret_cast<const lcplx*>(AF.data()), &lda, IPIV.data(),
                reinterpret_cast<const lcplx*>(b), &lda, reinterpret_cast<lcplx*>(X.data()), &lda,
                &FERR, &BERR, reinterpret_cast<lcplx*>(WORK.data()), RWORK.data(), &code[3]);
  for (int k = 0; k < 4; ++k)
    if (code[k] != 0) rt::list_write({kStatusText[k], static_cast<int>(code[k])});

  // Relative residual |A X - b| / |b| (Euclidean norms).
  double num = 0.0, den = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    cplx r = 0.0;
    for (std::size_t j = 0; j < nn; ++j) r += a[j * nn + i] * X[j];
    r -= b[i];
    num += std::norm(r);
    den += std::norm(b[i]);
  }
  const double relres = std::sqrt(num) / std::sqrt(den);

  const double inv_rcond = RCOND == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / RCOND;
  rt::list_write(rt::open_out("error_lin.dat"), {inv_rcond, FERR, relres});

  // Accepted only when the residual is strictly below the tolerance (a nan
  // residual never is).
  if (tol > relres) {
    for (std::size_t i = 0; i < nn; ++i) b[i] = X[i];
    return;
  }
  rt::list_write({"ZMlinsolver under progress !!"});
  ZMlinsolver(a, b, n, tol);
}

}  // namespace vardolin::model
