(define (domain d) (:types t u))
(define (problem p)
(:objects a - t a - u))
