(define (domain d)
(:functions (fuel) - number))
